#pragma once

#include "platform/core/Persistent.h"

#include <QString>

#include <cstdint>
#include <functional>

class TComponent;
class TStream;

// The value tags of a form resource.
enum class TValueType : uint8_t {
    vaNull = 0, vaInt = 1, vaString = 2, vaFalse = 3, vaTrue = 4, vaBinary = 5, vaSet = 6
};

class TWriter {
public:
    explicit TWriter(TStream& stream) : FStream(stream) {}
    void WriteInteger(int64_t value);
    void WriteBoolean(bool value);
    void WriteString(const QString& value);
    void WriteSet(int64_t value);
    void WriteBinary(const std::function<void(TStream&)>& writer);
    void WriteName(const QString& name); // property or class name; empty ends a list
    TStream& Stream() { return FStream; }

private:
    TStream& FStream;
};

class TReader {
public:
    explicit TReader(TStream& stream) : FStream(stream) {}
    TValueType ReadValueType();
    TValueType PeekValueType();
    int64_t ReadInteger();
    bool ReadBoolean();
    QString ReadString();
    int64_t ReadSet();
    // Reads a binary value and hands its bytes to reader as a stream.
    void ReadBinary(const std::function<void(TStream&)>& reader);
    QString ReadName();
    void SkipValue();
    TStream& Stream() { return FStream; }

private:
    TStream& FStream;
};

// Writes a component's form resource: its class and name, its properties, then the records of
// the components it owns.
void WriteComponentResource(TStream& stream, TComponent& root);

// Reads a form resource into root and the components it owns, found by name. A property that no
// component declares raises an error naming it.
void ReadComponentResource(TStream& stream, TComponent& root);

// Properties only (no component record), for one persistent object.
void WriteProperties(TWriter& writer, TPersistent& object, const QString& prefix = QString());
void ReadProperty(TReader& reader, TPersistent& object, const QString& name);
