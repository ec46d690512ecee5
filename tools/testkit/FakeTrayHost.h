#pragma once

#include "desktop/TrayHost.h"

// A notification area that a test switches on and off.
class FakeTrayHost : public TrayHost
{
public:
    explicit FakeTrayHost(bool available = true) : m_available(available) {}

    bool available() const override { return m_available; }
    void setAvailable(bool available)
    {
        if (available == m_available)
            return;
        m_available = available;
        emit availableChanged(available);
    }

private:
    bool m_available;
};
