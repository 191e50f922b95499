#include "PictureShelf.h"

#include "recognition/ByteImage.h"

#include <QMutex>
#include <QMutexLocker>
#include <cstdlib>

// One spare block: the memory of the last picture given back, the largest when several come back.
struct PictureShelf::Store
{
    QMutex mutex;
    uchar* spare = nullptr;
    size_t spareSize = 0;

    ~Store() { std::free(spare); }

    // A block of at least size bytes and its true size: the spare when it is large enough, else nothing.
    uchar* take(size_t size, size_t* blockSize)
    {
        QMutexLocker lock(&mutex);
        if (!spare || spareSize < size)
            return nullptr;
        uchar* block = spare;
        *blockSize = spareSize;
        spare = nullptr;
        spareSize = 0;
        return block;
    }

    void giveBack(uchar* block, size_t size)
    {
        QMutexLocker lock(&mutex);
        if (spare && spareSize >= size) {
            std::free(block);
            return;
        }
        std::free(spare);
        spare = block;
        spareSize = size;
    }
};

// A block lent to one picture; it keeps the store alive until the block is back.
struct PictureShelf::Loan
{
    std::shared_ptr<Store> store;
    uchar* block;
    size_t size;
};

PictureShelf::PictureShelf() : d_store(std::make_shared<Store>()) {}

PictureShelf::~PictureShelf() = default;

QImage PictureShelf::pictureOf(const ByteImage& image)
{
    if (image.isEmpty())
        return QImage();
    const int width = image.width();
    const int height = image.height();
    // The line length QImage gives a 16-bit picture of its own: whole 32-bit words.
    const int bytesPerLine = ((width * 16 + 31) / 32) * 4;
    const size_t size = size_t(bytesPerLine) * size_t(height);

    size_t blockSize = size;
    uchar* block = d_store->take(size, &blockSize);
    if (!block) {
        block = static_cast<uchar*>(std::malloc(size));
        if (!block)
            return image.toImage(false, false);
    }
    auto* loan = new Loan{d_store, block, blockSize};
    QImage picture(
        block, width, height, bytesPerLine, QImage::Format_RGB16,
        [](void* info) {
            auto* back = static_cast<Loan*>(info);
            back->store->giveBack(back->block, back->size);
            delete back;
        },
        loan);
    if (picture.isNull()) {
        // The picture was not made, so it will never give the block back.
        d_store->giveBack(block, blockSize);
        delete loan;
        return image.toImage(false, false);
    }
    image.drawInto(picture);
    return picture;
}
