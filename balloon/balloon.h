// Unit Balloon: the balloon-shaped notice window and the component that
// pops it up.
#pragma once

#include "balloon_control.h"
#include "balloon_types.h"
#include "balloon_window.h"
