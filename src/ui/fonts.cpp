#include "ui/fonts.h"

#include <QFontDatabase>
#include <QHash>

namespace orvana {

namespace {

struct StandIn {
    const char* family;
    double scale;
};

// Faces from fonts-thai-tlwg, chosen so that each text fits its control.
const QHash<QString, StandIn>& standIns()
{
    static const QHash<QString, StandIn> table {
        { QStringLiteral("MS Sans Serif"), { "Loma", 0.95 } },
        { QStringLiteral("LilyUPC"), { "Sawasdee", 0.70 } },
        { QStringLiteral("AngsanaUPC"), { "Laksaman", 0.60 } },
        { QStringLiteral("Desdemona"), { "Umpush", 0.72 } },
    };
    return table;
}

} // namespace

QFont designFont(const QString& family, double points, bool bold)
{
    QFont font;
    const auto it = standIns().constFind(family);
    // A missing face without a table entry also goes this way, unscaled, and Qt picks the
    // replacement.
    if (QFontDatabase::hasFamily(family) || it == standIns().constEnd()) {
        font.setFamily(family);
        font.setPointSizeF(points);
    } else {
        font.setFamilies({ QString::fromLatin1(it->family), QStringLiteral("Loma"), QStringLiteral("DejaVu Sans") });
        // For example, 8.25 points of MS Sans Serif become 8.25 * 0.95, about 7.84 points.
        font.setPointSizeF(points * it->scale);
    }
    font.setBold(bold);
    return font;
}

QFont defaultControlFont()
{
    return designFont(QStringLiteral("MS Sans Serif"), 8.25);
}

} // namespace orvana
