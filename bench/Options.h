#pragma once
// What one run of the bench measures and how often.
#include <QString>

struct BenchOptions
{
    QString workDir;          // generated pages, PDFs and degraded variants
    int repetitions = 5;      // repeated runs behind every median and spread
    double minTime = 0.2;     // seconds each timed repetition runs at least
    int keystrokeChars = 400; // characters typed per keystroke run: about what one QR-bill types
    bool quick = false;       // fewer repetitions and inputs, to check the harness itself
    QString self;             // this program, started again as a process for the process rows
};
