/*
 * Collects metafile records in FRecords, and Bytes puts a 22-byte placeable header and an 18-byte
 * standard header in front of them, optionally followed by the three-word end record. Record sizes
 * are counted in 16-bit words, including the 6-byte prefix of size and function. Put16 and Put32
 * write the low byte first on any host. Bytes can spoil the checksum or leave out the end record,
 * and Raw appends any bytes at all, for building damaged files.
 */
#pragma once

// Builds small placeable Windows metafiles for tests, record by record.

#include <QByteArray>

#include <cstdint>
#include <initializer_list>

class TWmfBuilder {
public:
    TWmfBuilder(int16_t left, int16_t top, int16_t right, int16_t bottom, uint16_t unitsPerInch, uint16_t objects = 4)
        : FLeft(left), FTop(top), FRight(right), FBottom(bottom), FInch(unitsPerInch), FObjects(objects)
    {
    }

    // A record of the given function with word parameters.
    TWmfBuilder& Record(uint16_t function, std::initializer_list<uint16_t> words)
    {
        // Three words cover the size and function prefix, plus one word per parameter, so two
        // parameters give 5.
        Put32(FRecords, uint32_t(3 + words.size()));
        Put16(FRecords, function);
        for (uint16_t w : words)
            Put16(FRecords, w);
        return *this;
    }
    // A record whose parameters are raw bytes (padded to whole words).
    TWmfBuilder& RawRecord(uint16_t function, QByteArray params)
    {
        // An odd byte count is padded with one zero byte so the record size stays a whole number
        // of words.
        if (params.size() % 2)
            params.append('\0');
        Put32(FRecords, uint32_t(3 + params.size() / 2));
        Put16(FRecords, function);
        FRecords.append(params);
        return *this;
    }
    // Bytes appended as they are, to build damaged metafiles.
    TWmfBuilder& Raw(const QByteArray& bytes)
    {
        FRecords.append(bytes);
        return *this;
    }

    QByteArray Bytes(bool withEof = true, bool goodChecksum = true) const
    {
        QByteArray records = FRecords;
        if (withEof) {
            // The end record is a size of 3 with function 0.
            Put32(records, 3);
            Put16(records, 0);
        }
        QByteArray out;
        Put32(out, 0x9AC6CDD7);
        Put16(out, 0);
        Put16(out, uint16_t(FLeft));
        Put16(out, uint16_t(FTop));
        Put16(out, uint16_t(FRight));
        Put16(out, uint16_t(FBottom));
        Put16(out, FInch);
        Put32(out, 0);
        uint16_t sum = 0;
        // The checksum XORs the first ten little-endian words, the 20 bytes that come before it.
        for (int i = 0; i < 10; ++i)
            sum ^= uint16_t(uint8_t(out[2 * i]) | uint8_t(out[2 * i + 1]) << 8);
        // A bad checksum differs from the good one only in its lowest bit.
        Put16(out, goodChecksum ? sum : uint16_t(sum ^ 1));
        Put16(out, 1);  // memory metafile
        Put16(out, 9);  // header words
        Put16(out, 0x300);
        // The file size in words covers the 18-byte header plus the records: one two-word record
        // (10 bytes) and the end record (6 bytes) give (18 + 16) / 2 = 17.
        Put32(out, uint32_t((18 + records.size()) / 2));
        Put16(out, FObjects);
        // The largest-record field is always written as 0, whatever the records hold.
        Put32(out, 0);
        Put16(out, 0);
        out.append(records);
        return out;
    }

    // Split a 32-bit value into word parameters for Record: 0x00120034 gives Lo 0x0034 and Hi
    // 0x0012.
    static uint16_t Lo(uint32_t v) { return uint16_t(v & 0xFFFF); }
    static uint16_t Hi(uint32_t v) { return uint16_t(v >> 16); }

private:
    static void Put16(QByteArray& b, uint16_t v)
    {
        b.append(char(v & 0xFF));
        b.append(char(v >> 8));
    }
    static void Put32(QByteArray& b, uint32_t v)
    {
        Put16(b, uint16_t(v & 0xFFFF));
        Put16(b, uint16_t(v >> 16));
    }

    int16_t FLeft, FTop, FRight, FBottom;
    uint16_t FInch, FObjects;
    QByteArray FRecords;
};
