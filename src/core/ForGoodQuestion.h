#pragma once

#include <QString>

// What the question before a removal for good says: its title, its message
// (what goes, and that it cannot be put back) and the title of the button
// that confirms (destructive). The other button is always "Cancel".
struct ForGoodQuestion {
    QString title;
    QString message;
    QString confirmTitle;
    friend bool operator==(const ForGoodQuestion&, const ForGoodQuestion&) = default;
};
