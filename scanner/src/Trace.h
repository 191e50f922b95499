#pragma once
// The library's trace file: one line per event, appended to <root>/vozezidu/DiViv.txt when that folder
// exists (and passes the debug-folder rule). Level 1 marks the entry of a function, level 2 its exit
// with the reply, level 3 is free text.

// The one buffer in which trace lines are composed; shared by the whole library.
extern char buffTrace[2048];

// The error number of the library's last failed semaphore creation (0 when none failed).
extern int LastSavedErrno;

void TraceFunction(const char* text, int reply, int level);

// Formats a level-3 line into buffTrace (bounded) and writes it.
void TraceText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Renames the trace file to DiViv_old.txt once it has grown beyond 2 MiB.
void CheckSizeTraceFile(int folderFd);
