#pragma once

#include "update/MakerSite.h"
#include "update/UpdateCheck.h"

#include <QWidget>

#include <atomic>

// The update form: checks the maker's web server for a newer release of the program.
class TUpdateCheckVCL : public QWidget, public UpdateCheck
{
    Q_OBJECT
public:
    TUpdateCheckVCL(MakerSite site, QWidget *parent = nullptr);

    void Check4Update(const QString &application, int localRelease) override;
    bool updateReady() const override { return UpdateReady.load(); }

    // Written by the check's worker, read by the main window.
    std::atomic<bool> UpdateReady{false};

private:
    MakerSite m_site;
};
