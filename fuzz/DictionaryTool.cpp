// Prints the fuzzing dictionary of the script keywords, straight from the engine's keyword table, so
// the dictionary never lags behind the language.
#include "output/ParamEngine.h"

#include <cstdio>

namespace {

void printEntry(const char* text)
{
    std::putchar('"');
    for (const char* p = text; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\')
            std::printf("\\%c", c);
        else if (c < 0x20 || c >= 0x7f)
            std::printf("\\x%02X", c);
        else
            std::putchar(c);
    }
    std::puts("\"");
}

} // namespace

int main()
{
    for (int i = 0; i < ParamEngine::s_commandCount; ++i)
        printEntry(ParamEngine::s_commands[i].d_name);
    return 0;
}
