#pragma once

#include <QString>

#include <functional>
#include <optional>

// Capacities and name of the root volume ("/").
namespace Volume {

struct Info {
    std::optional<qint64> total;     // nullopt when the volume cannot be read
    std::optional<qint64> available; // nullopt when the available capacity cannot be read
    QString name;                    // the volume's label; empty when it has none
};

Info root();

// Replaces the reading (tests); an empty function restores the real one.
void setReader(std::function<Info()> reader);

} // namespace Volume
