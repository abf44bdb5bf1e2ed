#include "voice/AudioInput.h"

namespace Sweep {

int AudioFormat::bytesPerSample() const
{
    switch (sampleType) {
    case SampleType::uint8:
        return 1;
    case SampleType::int16:
        return 2;
    case SampleType::int32:
    case SampleType::float32:
        return 4;
    case SampleType::unknown:
        break;
    }
    return 0;
}

} // namespace Sweep
