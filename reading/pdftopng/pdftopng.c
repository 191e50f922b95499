/*
 * pdftopng: renders pages of a PDF file to grey PNG files for the document reader.
 *
 *   pdftopng [-r dpi] [-f first] [-l last] [-gray] [-q] <pdf> <output root>
 *
 * One file per page, named "<output root>-<page>.png" with the page number zero-padded to the width of
 * the document's page count, so the names sort in page order. Exit codes: 0 done, 1 the PDF cannot be
 * opened, 2 an output file cannot be written, 3 the PDF's permissions forbid it, 99 anything else.
 *
 * The renderer is poppler's pdftocairo: this program replaces itself with it (no shell, the arguments
 * pass through untouched), so its exit codes and a crash reach the caller as they are.
 */
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#ifndef PDFTOCAIRO_PATH
#error "PDFTOCAIRO_PATH must name the renderer"
#endif

int main(int argc, char** argv)
{
    /* The renderer's name, its output format, our arguments and the closing null. */
    char** args = calloc((size_t)argc + 2, sizeof(char*));
    if (args == NULL) {
        fputs("pdftopng: out of memory\n", stderr);
        return 99;
    }
    args[0] = (char*)"pdftocairo";
    args[1] = (char*)"-png";
    for (int i = 1; i < argc; ++i)
        args[i + 1] = argv[i];
    args[argc + 1] = NULL;

    execv(PDFTOCAIRO_PATH, args);
    fprintf(stderr, "pdftopng: cannot run %s: %s\n", PDFTOCAIRO_PATH, strerror(errno));
    free(args);
    return 99;
}
