#pragma once
// Private helpers of the layer over Firebird's object API.

#include "platform/db/FbError.h"

#include <firebird/Interface.h>

#include <QString>

namespace tlm::db::detail {

Firebird::IMaster *master();
Firebird::IUtil *util();
Firebird::IProvider *provider();

// Converts a Firebird exception into FbError (SQLCODE, SQLSTATE, GDS codes,
// server text); `decode` turns message bytes into text.
[[noreturn]] void rethrow(const Firebird::FbException &e);
// The text of a status vector (errors or warnings).
QString statusText(const ISC_STATUS *vector);

// A throwing status wrapper that disposes its status.
class Status
{
public:
    Status() : m_wrapper(master()->getStatus()) {}
    ~Status() { m_wrapper.dispose(); }
    Firebird::ThrowStatusWrapper *operator&() { return &m_wrapper; }
    Firebird::ThrowStatusWrapper *get() { return &m_wrapper; }

private:
    Firebird::ThrowStatusWrapper m_wrapper;
};

// Runs f(status) and turns Firebird errors into FbError.
template <typename F>
auto call(F &&f)
{
    Status st;
    try {
        return f(st.get());
    } catch (const Firebird::FbException &e) {
        rethrow(e);
    }
}

} // namespace tlm::db::detail
