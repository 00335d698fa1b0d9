#pragma once

// The one way the Windows layers include the system headers. The program calls
// the ANSI functions by their A names; the generic macros are removed because
// several of them (CreateFile, LoadImage, GetObject, ...) would rename the
// framework's own operations of the same name.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

// The headers below rely on windows.h having come first.
#include <commctrl.h>
#include <commdlg.h>
#include <mmsystem.h>
#include <shellapi.h>

#undef CreateFile
#undef DeleteFile
#undef MoveFile
#undef CreateDirectory
#undef GetFileAttributes
#undef SetFileAttributes
#undef LoadImage
#undef LoadCursor
#undef LoadIcon
#undef LoadMenu
#undef LoadAccelerators
#undef LoadString
#undef GetObject
#undef CreateDialog
#undef CreateWindow
#undef DrawText
#undef GetMessage
#undef PeekMessage
#undef PostMessage
#undef SendMessage
#undef DispatchMessage
#undef IsDialogMessage
#undef TranslateAccelerator
#undef MessageBox
#undef RegisterClass
#undef GetClassName
#undef SetWindowText
#undef GetWindowText
#undef FindWindow
#undef GetCurrentTime
#undef Yield
#undef CopyFile
#undef GetCommandLine
#undef FormatMessage
#undef GetWindowsDirectory
#undef ReportEvent
#undef CreateFont
#undef SetProp
#undef GetProp
#undef RemoveProp
