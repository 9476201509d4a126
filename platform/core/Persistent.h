#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class TStream;
class TReader;
class TWriter;
class TPersistent;

// One published property: how to read and write it, and its default (a property equal to its
// default, or an empty text, is not stored).
struct TPropInfo {
    enum Kind : uint8_t { pkBoolean, pkInteger, pkString, pkSet, pkObject };
    QString Name;
    Kind PropKind = pkInteger;
    std::function<int64_t()> GetOrdinal;           // Boolean, integer, set
    std::function<void(int64_t)> SetOrdinal;
    std::function<QString()> GetString;
    std::function<void(const QString&)> SetString;
    std::function<TPersistent*()> GetObject;       // an owned object filled in place
    int64_t Default = 0;
    bool Stored = true;                            // false: never written (still read)

    static TPropInfo Boolean(QString name, std::function<bool()> get, std::function<void(bool)> set, bool def);
    static TPropInfo Integer(QString name, std::function<int64_t()> get, std::function<void(int64_t)> set,
                             int64_t def, bool stored = true);
    static TPropInfo Set(QString name, std::function<int64_t()> get, std::function<void(int64_t)> set, int64_t def);
    static TPropInfo String(QString name, std::function<QString()> get, std::function<void(const QString&)> set);
    static TPropInfo Object(QString name, std::function<TPersistent*()> get);
};

// What DefineProperties is given: while writing it collects the writers of the properties that
// have data; while reading it collects the readers.
class TFiler {
public:
    virtual ~TFiler() = default;
    virtual void DefineProperty(const QString& name, std::function<void(TReader&)> reader,
                                std::function<void(TWriter&)> writer, bool hasData) = 0;
    virtual void DefineBinaryProperty(const QString& name, std::function<void(TStream&)> reader,
                                      std::function<void(TStream&)> writer, bool hasData) = 0;
};

// An object whose properties go to a form resource: the published ones in declared order, then
// those of DefineProperties.
class TPersistent {
public:
    virtual ~TPersistent() = default;
    virtual std::vector<TPropInfo> PublishedProperties() { return {}; }
    virtual void DefineProperties(TFiler&) {}
};
