#pragma once

#include <QtGlobal>

namespace orvane {

// Qt refuses to allocate a decoded picture above its process-wide limit (128 MB by default),
// which is less than a reader's own pixel cap lets through (a 6000 x 6000 photo needs 144 MB).
// While an allowance lives, the limit admits `maxPixels` at the widest pixel Qt decodes
// into (8 bytes); when the last one ends the limit is put back. A reader checks the header
// against its cap before it reads under an allowance, so no other picture gets the room.
class PictureAllowance
{
public:
    explicit PictureAllowance(qint64 maxPixels);
    ~PictureAllowance();
    PictureAllowance(const PictureAllowance&) = delete;
    PictureAllowance& operator=(const PictureAllowance&) = delete;

private:
    int m_megabytes;
};

} // namespace orvane
