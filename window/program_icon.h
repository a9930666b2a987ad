// The program's icon for its windows.
#pragma once

#include <QIcon>

namespace tavrin {

// Every size the icon is drawn at, so that the title bar, the task bar and
// the window switcher each show a picture made for their size instead of
// the largest one scaled down.
QIcon ProgramIcon();

}  // namespace tavrin
