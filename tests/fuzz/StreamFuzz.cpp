// The binary stream: reads of every kind, in an order the input chooses, never past its end.
#include "foundation/stream/BinaryStream.h"

#include <cstdint>
#include <initializer_list>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t ops = data[0];
    for (bool swap : {false, true}) {
        CBinaryStream stream(swap);
        stream.Attach(data + 1, size - 1);
        try {
            for (int i = 0; i < 64 && stream.Remaining() > 0; ++i) {
                switch ((ops >> (i % 4) * 2) & 3) {
                case 0: {
                    int32_t value;
                    stream.ReadInt32(&value);
                    break;
                }
                case 1: {
                    char text[33];
                    stream.ReadString(text);
                    break;
                }
                case 2: {
                    int16_t value;
                    stream.ReadValue(&value);
                    break;
                }
                default: {
                    char text[300];
                    stream.ReadString(text);
                    break;
                }
                }
            }
        } catch (const agproexception&) {
        } catch (const biosexception&) {  // the stream ended: how a short body is refused
        }
    }
    return 0;
}
