// The editor's cancel: every unsaved change is thrown away and the stored schedule shown again.
// Stored texts go into the controls as they are; only the save cleans them up.
#include "window/form1.h"

namespace orvana {

void Form1::CancelEdit()
{
    readHours();
    readMinutes();
    RenderBoard();
    readCounts(); // a change of the shutdown switch runs its rule right here
    readLengths();
}

} // namespace orvana
