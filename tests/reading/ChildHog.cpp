// A program that uses what it is told to, for the tests of the limits a child process runs within:
//   child_hog cpu           works until it is stopped
//   child_hog memory MIB    takes MIB mebibytes and writes every page of them: exits 0 when it got them, 3
//                           when an allocation failed
//   child_hog limits FILE   writes its limits of processor time, address space and core file (soft, in
//                           seconds and bytes, -1 for none) to FILE
// It is built without the sanitizers, which reserve more address space at start than any limit allows.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>

namespace {

long long soft(int resource)
{
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return -1;
    return static_cast<long long>(limit.rlim_cur);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && !std::strcmp(argv[1], "cpu")) {
        volatile unsigned long n = 0;
        for (;;)
            n = n + 1;
    }
    if (argc == 3 && !std::strcmp(argv[1], "memory")) {
        const size_t bytes = size_t(std::strtoul(argv[2], nullptr, 10)) << 20;
        char* block = static_cast<char*>(std::malloc(bytes));
        if (!block)
            return 3;
        std::memset(block, 1, bytes);
        std::free(block);
        return 0;
    }
    if (argc == 3 && !std::strcmp(argv[1], "limits")) {
        std::FILE* f = std::fopen(argv[2], "w");
        if (!f)
            return 2;
        std::fprintf(f, "%lld %lld %lld\n", soft(RLIMIT_CPU), soft(RLIMIT_AS), soft(RLIMIT_CORE));
        return std::fclose(f) == 0 ? 0 : 2;
    }
    return 1;
}
