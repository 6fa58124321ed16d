#include "api/picture_allowance.h"

#include <QImageReader>

#include <algorithm>
#include <limits>
#include <mutex>
#include <set>

namespace orvane {

namespace {

constexpr qint64 kWidestPixelBytes = 8;

// Decoding runs on worker threads too: the allowances alive and the limit from before the
// first, under one lock.
struct Allowances
{
    std::mutex mutex;
    std::multiset<int> alive;
    int before = 0;
};

Allowances& allowances()
{
    static Allowances instance;
    return instance;
}

int megabytesFor(qint64 maxPixels)
{
    const qint64 bytes = std::max<qint64>(maxPixels, 0) * kWidestPixelBytes;
    return int(std::min<qint64>((bytes + (1 << 20) - 1) >> 20, std::numeric_limits<int>::max()));
}

} // namespace

PictureAllowance::PictureAllowance(qint64 maxPixels) : m_megabytes(megabytesFor(maxPixels))
{
    Allowances& all = allowances();
    const std::lock_guard lock(all.mutex);
    if (all.alive.empty())
        all.before = QImageReader::allocationLimit();
    all.alive.insert(m_megabytes);
    // 0 is no limit at all: nothing to raise.
    if (all.before != 0)
        QImageReader::setAllocationLimit(std::max(all.before, *all.alive.rbegin()));
}

PictureAllowance::~PictureAllowance()
{
    Allowances& all = allowances();
    const std::lock_guard lock(all.mutex);
    all.alive.erase(all.alive.find(m_megabytes));
    if (all.before != 0)
        QImageReader::setAllocationLimit(
            all.alive.empty() ? all.before : std::max(all.before, *all.alive.rbegin()));
}

} // namespace orvane
