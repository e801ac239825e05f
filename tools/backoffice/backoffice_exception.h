#pragma once

#include "base/exception.h"

// Raised by the back-office's database: it cannot be opened, is not one of ours, or a
// statement failed.
class TBackOfficeException : public TException {
public:
    using TException::TException;
};

// A request the back-office refuses as the caller's fault; answered with 400 and the message.
class TBadRequestException : public TBackOfficeException {
public:
    using TBackOfficeException::TBackOfficeException;
};
