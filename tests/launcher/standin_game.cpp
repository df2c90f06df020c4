// Stands in for a game program in the launcher's tests: it writes its
// working directory and every argument, each ended by a NUL byte, to the
// file "launch-record" in its working directory.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>

static void put(std::FILE* out, const char* text)
{
    std::fwrite(text, 1, std::strlen(text) + 1, out);
}

int main(int argc, char** argv)
{
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr)
        return 1;
    std::FILE* out = std::fopen("launch-record", "wb");
    if (out == nullptr)
        return 1;
    put(out, cwd);
    for (int i = 0; i < argc; i++)
        put(out, argv[i]);
    return std::fclose(out) == 0 ? 0 : 1;
}
