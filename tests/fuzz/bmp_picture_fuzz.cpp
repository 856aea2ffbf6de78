// A picture file as the scan window opens it: read as BMP, made black and
// white, and (as a 1-bit file) turned and cropped as the picture tools do.

#include "fuzz_support.h"

#include "interchange/scan_picture.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> file(data, data + size);
    try {
        const ScanPicture picture = DecodeBmp(file);
        if (std::int64_t(picture.width) * picture.height <= 1 << 20)
            (void)MakeMonochrome(picture);
    } catch (const PictureFormatError&) {
    }
    try {
        (void)RotateBmp(file, size % 2 == 0);
    } catch (const PictureFormatError&) {
    }
    try {
        (void)CropBmp(file, {3, 2, 40, 30});
    } catch (const PictureFormatError&) {
    }
    return 0;
}
