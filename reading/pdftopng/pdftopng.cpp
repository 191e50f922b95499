/*
 * pdftopng: renders pages of a PDF file to grey PNG files for the document reader.
 *
 *   pdftopng [-r dpi] [-f first] [-l last] [-gray] [-q] <pdf> <output root>
 *
 * One file per page, named "<output root>-<page>.png" with the page number zero-padded to the width of
 * the document's page count, so the names sort in page order. Pages are always grey (-gray is accepted
 * for the callers that ask for it) and stored without compression: the reader decodes them once, straight
 * away, and deletes them: packing them would cost both sides more time than the megabytes are worth.
 *
 * A page with more area than an A3 sheet is rendered at the whole number of dpi that gives it no more
 * pixels than an A3 page has at the resolution asked for: a bill never needs more, and a poster-sized page
 * at full resolution costs a hundred megabytes here and seconds of reading in the reader. Every file states
 * the resolution it was rendered at (PNG pHYs), so the reader knows where a bill's payment part lies on it.
 *
 * It runs as a process of its own so that a hostile PDF can take down only this program, never the
 * reader; its exit code tells the reader what went wrong: 0 done, 1 the PDF cannot be opened, 2 an output
 * file cannot be written, 3 the PDF is locked by a password, 4 a page was too large to render, 5 a page
 * could not be rendered, 99 wrong arguments.
 *
 * A page that is too large or will not render does not cost the others: it is skipped, a marker file
 * "<output root>-<page>.skipped" holding its code (4 or 5) takes the place of its picture, and the
 * remaining pages are rendered. The run then ends with 4 when any page was too large, else with 5.
 */
#include "reading/pdftopng/ConverterExit.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace converterexit;

// The largest page side rendered, in pixels: the reader refuses larger pictures anyway. Only a page far
// longer than it is wide (a strip of metres) still has one after its resolution was lowered.
constexpr double kMaxSide = 12000;

// An A3 sheet (297 mm × 420 mm) in inches, as documents state it in whole points, rounded up: a page with
// more area is rendered at a lower resolution.
constexpr double kA3ShortInches = 842 / 72.0;
constexpr double kA3LongInches = 1191 / 72.0;

struct Options
{
    double dpi = 150;
    int first = 1;
    int last = 0; // 0: the last page of the document
    bool quiet = false;
    const char* pdf = nullptr;
    const char* root = nullptr;
};

bool parseNumber(const char* text, double low, double high, double* out)
{
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text, &end);
    if (errno != 0 || end == text || *end != '\0' || !(v >= low && v <= high))
        return false;
    *out = v;
    return true;
}

bool parseOptions(int argc, char** argv, Options* o)
{
    std::vector<const char*> plain;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        double v = 0;
        if ((a == "-r" || a == "-f" || a == "-l") && i + 1 < argc) {
            const double high = a == "-r" ? 2400 : 1e6;
            if (!parseNumber(argv[++i], 1, high, &v))
                return false;
            if (a == "-r")
                o->dpi = v;
            else if (a == "-f")
                o->first = int(v);
            else
                o->last = int(v);
        } else if (a == "-gray") {
        } else if (a == "-q") {
            o->quiet = true;
        } else {
            plain.push_back(argv[i]);
        }
    }
    if (plain.size() != 2)
        return false;
    o->pdf = plain[0];
    o->root = plain[1];
    return true;
}

void silent(const std::string&, void*)
{
}

void putBigEndian(std::vector<unsigned char>& out, unsigned long v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>((v >> shift) & 0xff));
}

bool writeChunk(std::FILE* f, const char* type, const unsigned char* data, size_t length)
{
    std::vector<unsigned char> head;
    putBigEndian(head, static_cast<unsigned long>(length));
    head.insert(head.end(), type, type + 4);
    unsigned long crc = crc32(0L, reinterpret_cast<const Bytef*>(type), 4);
    if (length > 0)
        crc = crc32(crc, data, static_cast<uInt>(length));
    std::vector<unsigned char> tail;
    putBigEndian(tail, crc);
    return std::fwrite(head.data(), 1, head.size(), f) == head.size() &&
           (length == 0 || std::fwrite(data, 1, length, f) == length) &&
           std::fwrite(tail.data(), 1, tail.size(), f) == tail.size();
}

// An 8-bit grey PNG, rows unfiltered, in stored (uncompressed) deflate blocks straight into IDAT chunks:
// no copy of the page is made, and the reader's inflate is a plain copy.
bool writeGreyPng(const std::string& path, const poppler::image& page, int dpi)
{
    const int w = page.width();
    const int h = page.height();
    const int stride = page.bytes_per_row();
    const char* pixels = page.const_data();

    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!f)
        return false;
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<unsigned char> header;
    putBigEndian(header, static_cast<unsigned long>(w));
    putBigEndian(header, static_cast<unsigned long>(h));
    header.insert(header.end(), {8, 0, 0, 0, 0}); // 8 bits, grey, deflate, no filter variants, no interlace
    // Pixels per metre, rounded down: a reader rounding back to dpi gets the number rendered at, and 96 dpi
    // does not come out as the 3780 that Qt gives a picture stating no resolution.
    std::vector<unsigned char> resolution;
    const unsigned long perMetre = static_cast<unsigned long>(dpi / 0.0254);
    putBigEndian(resolution, perMetre);
    putBigEndian(resolution, perMetre);
    resolution.push_back(1); // the unit is the metre
    bool ok = std::fwrite(signature, 1, sizeof signature, f.get()) == sizeof signature &&
              writeChunk(f.get(), "IHDR", header.data(), header.size()) &&
              writeChunk(f.get(), "pHYs", resolution.data(), resolution.size());

    z_stream z{};
    if (!ok || deflateInit(&z, Z_NO_COMPRESSION) != Z_OK)
        return false;
    static unsigned char out[1 << 17];
    unsigned char filterNone = 0;
    // Deflates the given input; every time the output buffer fills (and at the end) it becomes a chunk.
    auto pump = [&](const void* in, size_t length, int flush) {
        z.next_in = static_cast<Bytef*>(const_cast<void*>(in));
        z.avail_in = static_cast<uInt>(length);
        int result = Z_OK;
        do {
            z.next_out = out;
            z.avail_out = sizeof out;
            result = deflate(&z, flush);
            if (result == Z_STREAM_ERROR)
                return false;
            const size_t produced = sizeof out - z.avail_out;
            if (produced > 0 && !writeChunk(f.get(), "IDAT", out, produced))
                return false;
        } while (z.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
        return true;
    };
    for (int y = 0; ok && y < h; ++y)
        ok = pump(&filterNone, 1, Z_NO_FLUSH) && pump(pixels + size_t(y) * size_t(stride), size_t(w), Z_NO_FLUSH);
    ok = ok && pump(nullptr, 0, Z_FINISH) && writeChunk(f.get(), "IEND", nullptr, 0);
    deflateEnd(&z);
    ok = std::fclose(f.release()) == 0 && ok;
    if (!ok)
        std::remove(path.c_str());
    return ok;
}

// A page at 200 dpi takes several buffers of megabytes (the bitmap, its alpha plane, the copy handed back).
// Fresh memory costs a page fault per 4 KiB on first touch, which is most of this program's time: take the
// buffers from one heap region backed by huge pages, kept and reused from page to page.
void prepareHeap()
{
    constexpr size_t kRegion = 30u << 20; // below the largest mmap threshold, so it comes from the heap
    mallopt(M_MMAP_THRESHOLD, int(kRegion + (1u << 20)));
    mallopt(M_TRIM_THRESHOLD, int(kRegion * 4));
    mallopt(M_TOP_PAD, int(kRegion));
    void* block = std::malloc(kRegion);
    if (!block)
        return;
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (uintptr_t(block) + page - 1) & ~(page - 1);
    const uintptr_t end = uintptr_t(sbrk(0)) & ~(page - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    std::free(block);
}

int digits(int n)
{
    int d = 1;
    while (n >= 10) {
        n /= 10;
        ++d;
    }
    return d;
}

// Pixels of a page w × h inches at dpi, with the sides rounded up as the renderer may round them.
double pixelsAt(double w, double h, double dpi)
{
    return std::ceil(w * dpi) * std::ceil(h * dpi);
}

// The resolution a page w × h inches is rendered at: the one asked for, or, for a page with more pixels
// than an A3 page has at that resolution, the highest whole number of dpi that gives it no more.
double resolutionFor(double w, double h, double asked)
{
    const double budget = pixelsAt(kA3ShortInches, kA3LongInches, asked);
    if (pixelsAt(w, h, asked) <= budget)
        return asked;
    double dpi = std::floor(asked * std::sqrt(budget / (w * h * asked * asked)));
    while (dpi > 1 && pixelsAt(w, h, dpi) > budget)
        --dpi;
    return std::max(dpi, 1.0);
}

// Renders page n (counted from 1) into the PNG file at path. Returns kDone, kOutputNotWritten, or the code
// of a page that is skipped: kPageTooLarge or kPageNotRendered.
int renderPage(const poppler::document& doc, int n, const poppler::page_renderer& renderer, double asked,
               const std::string& path)
{
    std::unique_ptr<poppler::page> page(doc.create_page(n - 1));
    if (!page)
        return kPageNotRendered;
    const poppler::rectf box = page->page_rect(poppler::crop_box);
    const double w = std::fabs(box.width()) / 72.0;
    const double h = std::fabs(box.height()) / 72.0;
    if (!(w > 0 && h > 0 && std::isfinite(w * h)))
        return kPageNotRendered;
    const double dpi = resolutionFor(w, h, asked);
    if (!(std::max(w, h) * dpi <= kMaxSide))
        return kPageTooLarge;
    const poppler::image rendered = renderer.render_page(page.get(), dpi, dpi);
    if (!rendered.is_valid() || rendered.format() != poppler::image::format_gray8)
        return kPageNotRendered;
    return writeGreyPng(path, rendered, int(dpi)) ? kDone : kOutputNotWritten;
}

bool writeSkipMarker(const std::string& path, int code)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "w"), std::fclose);
    if (!f)
        return false;
    const bool written = std::fprintf(f.get(), "%d\n", code) > 0;
    return std::fclose(f.release()) == 0 && written;
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!parseOptions(argc, argv, &o)) {
        std::fputs("usage: pdftopng [-r dpi] [-f first] [-l last] [-gray] [-q] <pdf> <output root>\n", stderr);
        return kNotRunnable;
    }
    if (o.quiet)
        poppler::set_debug_error_function(silent, nullptr);

    prepareHeap();
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(o.pdf));
    if (!doc)
        return kPdfNotOpened;
    if (doc->is_locked())
        return kPermissions;
    const int count = doc->pages();
    const int first = std::max(1, o.first);
    const int last = o.last > 0 ? std::min(o.last, count) : count;
    if (first > last)
        return kPdfNotOpened;

    poppler::page_renderer renderer;
    renderer.set_image_format(poppler::image::format_gray8);
    renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);

    const int width = digits(count);
    int outcome = kDone;
    for (int n = first; n <= last; ++n) {
        std::string number = std::to_string(n);
        number.insert(0, size_t(width) - number.size(), '0');
        const std::string name = std::string(o.root) + "-" + number;
        const int page = renderPage(*doc, n, renderer, o.dpi, name + ".png");
        if (page == kOutputNotWritten)
            return kOutputNotWritten;
        if (page == kDone)
            continue;
        if (!writeSkipMarker(name + kSkippedSuffix, page))
            return kOutputNotWritten;
        // A page too large is what the user can be told something useful about.
        if (outcome != kPageTooLarge)
            outcome = page;
    }
    return outcome;
}
