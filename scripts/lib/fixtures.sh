# The real QR-bills (images, PDFs and their exact payloads) and the hostile images that the tests and the
# fuzz seeds read lie outside the repository, in ../shared/fixtures beside it. Sourced by scripts/test and
# scripts/fuzz, which stop at once with the folder's name when it is missing, before anything is built.

# Sets `fixtures` to the folder, or stops the calling script.
require_fixtures() {
    local top=$1 caller=$2
    fixtures=$(realpath -m "$top/../shared/fixtures")
    if [ ! -d "$fixtures/qrbills" ] || [ ! -d "$fixtures/hostile" ]; then
        echo "$caller: the test fixtures are missing: $fixtures (the real QR-bills in qrbills/ and the" \
             "hostile images in hostile/, beside the repository; see README)" >&2
        exit 1
    fi
}
