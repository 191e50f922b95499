/* The third QR decoder's text step: turns the QR codes that zbar decoded in an image into symbols.
 *
 * It takes the place of zbar's own step, which guesses each code's character set, converts the payload
 * and joins the codes of a structured-append group. The reader needs what the other two decoders give:
 * a code's payload bytes exactly as the code holds them, one code at a time. So:
 * - every decoded code becomes at most one symbol, a structured-append group stays apart;
 * - only numeric, alphanumeric and byte segments carry payload; every other segment (structured-append
 *   header, ECI, Kanji, FNC1, anything else) is skipped with a line on standard output;
 * - the payload is the used segments' bytes one after the other, untouched;
 * - a code with no payload byte gives no symbol, so the reader never takes an empty text for a code. */
#include <stdio.h>
#include <string.h>

#include "img_scanner.h"
#include "qrcode.h"
#include "qrdec.h"
#include "symbol.h"

static int carries_payload(qr_mode mode)
{
    return mode == QR_MODE_NUM || mode == QR_MODE_ALNUM || mode == QR_MODE_BYTE;
}

/* The payload bytes of a code's used segments, reporting every other segment. */
static int payload_length(const qr_code_data *code, int code_index)
{
    int length = 0;
    for (int i = 0; i < code->nentries; i++) {
        const qr_code_data_entry *entry = code->entries + i;
        if (carries_payload(entry->mode))
            length += entry->payload.data.len;
        else
            printf("QR Code %d entry %d mode %d not supported!", code_index, i, (int)entry->mode);
    }
    return length;
}

/* One symbol of QR type holding the payload, NUL-terminated; its quality is the code's version and its
 * outline the code's corners in the order up-left, down-left, down-right, up-right (the decoder's bounding
 * box lists them up-left, up-right, down-left, down-right). */
static zbar_symbol_t *make_symbol(zbar_image_scanner_t *scanner, const qr_code_data *code, int length)
{
    static const int outline[4] = {0, 2, 3, 1};
    zbar_symbol_t *symbol = _zbar_image_scanner_alloc_sym(scanner, ZBAR_QRCODE, length + 1);
    /* A recycled symbol keeps the settings of the one it was before. */
    symbol->configs = 0;
    symbol->modifiers = 0;
    char *out = symbol->data;
    for (int i = 0; i < code->nentries; i++) {
        const qr_code_data_entry *entry = code->entries + i;
        if (!carries_payload(entry->mode))
            continue;
        memcpy(out, entry->payload.data.buf, (size_t)entry->payload.data.len);
        out += entry->payload.data.len;
    }
    *out = '\0';
    symbol->quality = code->version;
    for (int i = 0; i < 4; i++)
        sym_add_point(symbol, code->bbox[outline[i]][0], code->bbox[outline[i]][1]);
    return symbol;
}

int qr_code_data_list_extract_text(const qr_code_data_list *qrlist, zbar_image_scanner_t *scanner,
                                   zbar_image_t *image)
{
    (void)image;
    int added = 0;
    for (int i = 0; i < qrlist->nqrdata; i++) {
        const qr_code_data *code = qrlist->qrdata + i;
        const int length = payload_length(code, i);
        if (length == 0)
            continue;
        _zbar_image_scanner_add_sym(scanner, make_symbol(scanner, code, length));
        added++;
    }
    return added;
}
