#pragma once

#include <QString>

// What a window that shows the bell service says of the service and of what its user may do
// (Thai). Each says what happened and what to do.
namespace orvana::Texts {

// The one line on the window that says whose bell it shows.
QString showsTheService();
// The service cannot be reached (not running, not on the bus): in full, and in a few words for
// the device panel; and when it is reached again.
QString serviceAway();
QString serviceAwayShort();
QString serviceBack();
// The service's name on the bus is held by a program that does not run as the service's user.
QString serviceImpostor(const QString& user);
QString serviceImpostorShort();

// What the user may not do, and what to do about it. `user` is the login name.
QString saveNotAllowed(const QString& user);
QString portNotAllowed(const QString& user);
QString ringNotAllowed(const QString& user);
QString shutdownNotAllowed(const QString& user);
QString recordNotAllowed(const QString& user);
// A save made on a schedule that another has saved over since.
QString saveOutOfDate();
// A save or a port the service did not take, for a reason it gave (its words, Thai or not).
QString saveNotTaken(const QString& why);
QString portNotTaken(const QString& why);
// An action the service refused for a reason of its own (too busy, ...), in its words.
QString serviceRefused(const QString& why);
// The service's record of what rang, not sent, for a reason of its own.
QString recordNotSent(const QString& why);
// An action that did not reach the service (it is away, or did not answer).
QString saveNotDelivered(const QString& why);
QString actionNotDelivered(const QString& why);

} // namespace orvana::Texts
