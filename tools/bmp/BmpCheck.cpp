// bmpcheck FILE...: tells whether each file is a BMP the game reads as meant.
#include "BmpWrite.h"

#include <cstdio>
#include <fstream>
#include <iterator>

// Returns 2 without arguments, 1 if at least one file cannot be opened or fails validation, and 0
// otherwise. A bad file does not stop the later ones from being checked.
int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bmpcheck FILE...\n");
        return 2;
    }
    int bad = 0;
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "%s: cannot open\n", argv[i]);
            ++bad;
            continue;
        }
        // The extra parentheses keep this from being parsed as a function declaration.
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string why;
        if (!bmp::Validate(bytes.data(), bytes.size(), &why)) {
            std::fprintf(stderr, "%s: %s\n", argv[i], why.c_str());
            ++bad;
        }
    }
    return bad ? 1 : 0;
}
