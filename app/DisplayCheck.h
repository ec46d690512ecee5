#pragma once

// Qt ends a program that finds no display with an abort (exit status 134) and a text about
// platform plugins. While a DisplayCheck lives (around the creation of the application object),
// that end says instead that the program needs a graphical session, names what it tried, and
// ends with status 1.
class DisplayCheck
{
public:
    DisplayCheck();
    ~DisplayCheck();
    DisplayCheck(const DisplayCheck &) = delete;
    DisplayCheck &operator=(const DisplayCheck &) = delete;
};
