#!/usr/bin/env bash
# Builds the OCR language data "codeline" for the code-line engine: a legacy (non-LSTM) classifier of
# the OCR-B digits and the marks '>', '+' and '<', trained on the code lines of codeline-training.txt
# rendered in the OCR-B font at several sizes and exposures.
#
#   train-codeline.sh OUTPUT.traineddata WORK_DIR [FONT_FILE]
#
# The same inputs give the same bytes: nothing is randomised (no rotation, no speckle) and the tools
# read their inputs in a fixed order.
set -euo pipefail

output=$1
work=$2
font=${3:-/usr/share/fonts/opentype/ocr-b/OCRB.otf}
here=$(cd "$(dirname "$0")" && pwd)
text=$here/codeline-training.txt

for tool in text2image tesseract unicharset_extractor mftraining cntraining combine_tessdata; do
  command -v "$tool" >/dev/null || { echo "train-codeline: $tool is missing (scripts/install-deps)" >&2; exit 1; }
done
[ -f "$font" ] || { echo "train-codeline: the OCR-B font $font is missing (scripts/install-deps)" >&2; exit 1; }

# Tesseract's box training needs some language data to start; Debian's English data serves.
tessdata=${TESSDATA_PREFIX:-/usr/share/tesseract-ocr/5/tessdata}
[ -f "$tessdata/eng.traineddata" ] || { echo "train-codeline: no eng.traineddata in $tessdata" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work/fonts"
work=$(cd "$work" && pwd)
# Only the regular face: the font package holds several faces of one family name.
ln -s "$font" "$work/fonts/"
cd "$work"

samples=()
for size in 10 12; do
  for exposure in 0 1; do
    base=codeline.ocrb.exp$((size * 10 + exposure))
    text2image --text="$text" --outputbase="$base" --fonts_dir="$work/fonts" --fontconfig_tmpdir="$work" \
      --font='OCR B' --ptsize="$size" --exposure="$exposure" --resolution=300 \
      --degrade_image=false --rotate_image=false --xsize=3600 --ysize=1200 >/dev/null 2>&1
    tesseract --tessdata-dir "$tessdata" "$base.tif" "$base" --psm 6 box.train >/dev/null 2>&1
    samples+=("$base")
  done
done

unicharset_extractor "${samples[@]/%/.box}" >/dev/null
echo "ocrb 0 0 1 0 0" >font_properties
mftraining -F font_properties -U unicharset -O codeline.unicharset "${samples[@]/%/.tr}" >/dev/null 2>&1
cntraining "${samples[@]/%/.tr}" >/dev/null 2>&1
for part in inttemp normproto pffmtable shapetable; do
  mv "$part" "codeline.$part"
done
combine_tessdata codeline. >/dev/null 2>&1
mkdir -p "$(dirname "$output")"
# Whole or not at all: an interrupted build must not leave half a file for the next one to take.
cp codeline.traineddata "$output.part"
mv "$output.part" "$output"
