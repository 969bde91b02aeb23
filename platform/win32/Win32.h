#pragma once
// The win32 stand-in's windows, messages, timers, loops, screen and message boxes in one
// include, with the basic types, the last error and the per-user folders.

#include "win32/Activation.h"
#include "win32/Error.h"
#include "win32/Folders.h"
#include "win32/Message.h"
#include "win32/MessageBox.h"
#include "win32/ModalLoop.h"
#include "win32/RemoteWindows.h"
#include "win32/Screen.h"
#include "win32/Thread.h"
#include "win32/Timer.h"
#include "win32/Types.h"
#include "win32/Window.h"
#include "win32/WindowClass.h"
#include "win32/WindowPlacement.h"
