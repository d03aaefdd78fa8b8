/*
 * Looks up a variant's standard rates and copies them into a game day; any variant but Placement
 * gets row 0.
 */
#include "Tariffs.h"

#include "GameDay.h"

const TariffRow& TariffTableRow(RuleVariant variant)
{
    return TariffTable[variant == RuleVariant::Placement ? 1 : 0];
}

void ApplyVariantDefaults(GameDay& day, RuleVariant variant)
{
    const TariffRow& row = TariffTableRow(variant);
    day.Tariffs.PinRate = row.PinRate;
    day.Tariffs.StrikeRate = row.StrikeRate;
    day.Tariffs.FoulRate = row.FoulRate;
}
