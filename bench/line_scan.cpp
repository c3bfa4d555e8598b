// The floor of the benchmark: reads a file in 64 KiB blocks and finds every
// line end with memchr, as any program that looks at each line must, and
// prints the number of lines.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: qlm_line_scan FILE\n");
        return 2;
    }
    int file = open(argv[1], O_RDONLY);
    if (file < 0) {
        std::perror(argv[1]);
        return 1;
    }
    std::vector<char> block(65536);
    long lines = 0;
    for (;;) {
        ssize_t count = read(file, block.data(), block.size());
        if (count <= 0) {
            break;
        }
        const char* at = block.data();
        const char* end = at + count;
        while (const void* found = std::memchr(at, '\n', static_cast<size_t>(end - at))) {
            ++lines;
            at = static_cast<const char*>(found) + 1;
        }
    }
    close(file);
    std::printf("%ld\n", lines);
    return 0;
}
