#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The one exception class of the system: it carries the Italian message that the user sees.
class Exception : public std::exception {
public:
    explicit Exception(QString message);
    const QString& Message() const noexcept { return FMessage; }
    const char* what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

// A stream that ends before the data it promises.
class EReadError : public Exception {
public:
    using Exception::Exception;
};

// A text, number or date that cannot be converted.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// The silent abort: it ends an operation whose failure has already been shown to the user.
class EAbort : public Exception {
public:
    EAbort() : Exception(QStringLiteral("Operazione interrotta")) {}
};

// A component that is not of the class its use needs (the platform's invalid typecast).
class EInvalidCast : public Exception {
public:
    using Exception::Exception;
    // The platform's own text for an object that is not of the class asked for.
    EInvalidCast() : Exception(QStringLiteral("Conversione di classe non valida")) {}
};
