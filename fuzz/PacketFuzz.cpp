// An XML data packet is read; what reads is written again and read back.

#include "fuzz/FuzzSupport.h"

#include "platform/data/DataPacket.h"
#include "platform/core/Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::Start();
    try {
        const TDataPacket packet = DataPacket::Read(Fuzz::Bytes(data, size), QStringLiteral("fuzz.xml"));
        DataPacket::Read(DataPacket::Write(packet.FieldDefs, packet.Rows), QStringLiteral("fuzz.xml"));
    } catch (const Exception&) {
    }
    return 0;
}
