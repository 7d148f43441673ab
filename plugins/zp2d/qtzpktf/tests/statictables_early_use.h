#pragma once
// What a static initialiser of another translation unit read from the tables.

#include <QString>

struct EarlyReadings {
    int packageCount = 0;
    QString package96;
    int package96Flag = -1;
    QString regionParam43;
    int regionParamCount = 0;
    QString angle23;
    double frameTopZ = 0;
    int cutlineSize = 0;
    int defaultMaterialClass = 0;
    int earlyElectricalId = 0;
    QString errorText;
};

const EarlyReadings& readingsBeforeMain();
