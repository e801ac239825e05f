#pragma once

#include "base/exception.h"

// Raised by record sets: closed set, wrong state, unknown field, bad value.
class TDataSetException : public TException {
public:
    using TException::TException;
};

// Raised when a filter text does not parse or names an unknown field.
class TFilterException : public TDataSetException {
public:
    using TDataSetException::TDataSetException;
};
