#pragma once
// The 16-bit picture of a page that the reader reports with its result, drawn into the memory of the
// previous picture once every receiver has let that one go. The picture of a 300-dpi page is 17 MB;
// taking that much fresh memory from the system for every page costs more than drawing the picture,
// since each new page of memory is cleared on its first touch.
#include <QImage>
#include <memory>

class ByteImage;

class PictureShelf
{
public:
    PictureShelf();
    ~PictureShelf();
    PictureShelf(const PictureShelf&) = delete;
    PictureShelf& operator=(const PictureShelf&) = delete;

    // The same picture as image.toImage(false, false). Its memory comes back to the shelf when the last
    // copy of the picture is gone, in whichever thread that happens, even after the shelf itself.
    QImage pictureOf(const ByteImage& image);

private:
    struct Store;
    struct Loan;
    std::shared_ptr<Store> d_store;
};
