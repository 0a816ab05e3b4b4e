// The Windows calls of the Win32 backend as one table, as SQLite keeps its
// system calls: each entry is the Win32 function of its name, and win32.cpp
// makes every call through the table in use. Which table that is, is chosen at
// link time: the program links win32_direct.cpp (the system's own functions);
// test builds link win32_seam.cpp, whose entries count the calls, fail the
// planned ones as Windows fails them (the result and the error code that
// GetLastError then gives), record the programs a run would start, and run a
// test clock. GetLastError and SetLastError are the thread's error slot, not
// calls that fail: they are used straight. Only the Win32 backend's files
// include this header.
#pragma once

#include <windows.h>

namespace platform::win32 {

struct Calls {
    // Files and directories.
    decltype(&::CreateFileW) CreateFileW;
    decltype(&::GetFileType) GetFileType;
    decltype(&::ReadFile) ReadFile;
    decltype(&::WriteFile) WriteFile;
    decltype(&::SetFilePointerEx) SetFilePointerEx;
    decltype(&::GetFileSizeEx) GetFileSizeEx;
    decltype(&::SetEndOfFile) SetEndOfFile;
    decltype(&::CloseHandle) CloseHandle;
    decltype(&::DeleteFileW) DeleteFileW;
    decltype(&::CreateDirectoryW) CreateDirectoryW;
    decltype(&::FindFirstFileW) FindFirstFileW;
    decltype(&::FindNextFileW) FindNextFileW;
    decltype(&::FindClose) FindClose;
    decltype(&::GetFileAttributesW) GetFileAttributesW;
    // Environment and clocks.
    decltype(&::GetEnvironmentVariableW) GetEnvironmentVariableW;
    decltype(&::GetSystemTime) GetSystemTime;
    decltype(&::GetLocalTime) GetLocalTime;
    decltype(&::GetTickCount64) GetTickCount64;
    decltype(&::Sleep) Sleep;
    // The OEM code page.
    decltype(&::MultiByteToWideChar) MultiByteToWideChar;
    decltype(&::WideCharToMultiByte) WideCharToMultiByte;
    // Processes.
    decltype(&::CreateProcessW) CreateProcessW;
    decltype(&::WaitForSingleObject) WaitForSingleObject;
    decltype(&::GetExitCodeProcess) GetExitCodeProcess;
    // The console.
    decltype(&::GetConsoleScreenBufferInfo) GetConsoleScreenBufferInfo;
    decltype(&::GetConsoleMode) GetConsoleMode;
    decltype(&::SetConsoleMode) SetConsoleMode;
    decltype(&::SetConsoleCtrlHandler) SetConsoleCtrlHandler;
    decltype(&::SetConsoleCursorPosition) SetConsoleCursorPosition;
    decltype(&::SetConsoleTextAttribute) SetConsoleTextAttribute;
    decltype(&::WriteConsoleOutputW) WriteConsoleOutputW;
    decltype(&::ReadConsoleOutputW) ReadConsoleOutputW;
    decltype(&::ScrollConsoleScreenBufferW) ScrollConsoleScreenBufferW;
    decltype(&::WriteConsoleW) WriteConsoleW;
};

// The system's own functions (win32.cpp).
extern const Calls direct_calls;

// The table that the backend calls through: direct_calls in the program
// (win32_direct.cpp), the seam's in test builds (win32_seam.cpp).
const Calls& calls_in_use();

}  // namespace platform::win32
