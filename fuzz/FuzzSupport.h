#pragma once
// Shared ground of the fuzz targets: a Qt application on the offscreen platform (the engine's clipboard
// and the image code need one), a private scratch file per process, and a byte reader that splits one
// fuzz input into the values a target needs.
#include <QByteArray>
#include <QGuiApplication>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace fuzz {

// Creates the application once; call from LLVMFuzzerInitialize.
void startApplication(int* argc, char*** argv);

// A file of this process's own, under the system's temporary folder.
QByteArray scratchPath(const char* name);

// Writes bytes to the scratch file of that name and returns its path.
QByteArray writeScratch(const char* name, const QByteArray& bytes);

// Takes values from the front of a fuzz input; past its end every value is 0 and every string empty.
class Input
{
public:
    Input(const uint8_t* data, size_t size) : d_data(data), d_size(size) {}
    uint8_t byte() { return d_pos < d_size ? d_data[d_pos++] : 0; }
    uint16_t word() { return uint16_t(byte() | byte() << 8); }
    // Up to `max` bytes, up to (not including) the next `end` byte, which is consumed.
    QByteArray until(char end, int max = 1 << 20);
    // Everything not taken yet.
    QByteArray rest();
    size_t left() const { return d_size - d_pos; }

private:
    const uint8_t* d_data;
    size_t d_size;
    size_t d_pos = 0;
};

} // namespace fuzz
