#pragma once
// Hands fuzz input to readers that open files by path: the bytes live in an
// anonymous memory file, reached through /proc/self/fd.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

class FuzzFile {
public:
    explicit FuzzFile(const char* name)
    {
        fd = memfd_create(name, 0);
        if (fd >= 0)
            path = "/proc/self/fd/" + std::to_string(fd);
    }
    ~FuzzFile()
    {
        if (fd >= 0)
            close(fd);
    }
    bool Write(const uint8_t* data, size_t size)
    {
        if (fd < 0 || ftruncate(fd, 0) != 0)
            return false;
        size_t done = 0;
        while (done < size) {
            ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
            if (n <= 0)
                return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }
    const char* Path() const { return path.c_str(); }

private:
    int fd = -1;
    std::string path;
};
