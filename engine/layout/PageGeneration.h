#pragma once

#include <cstdint>

class TnbBand;
class TnbDataset;
class TnbReport;
enum TnbDataSetOperation : uint8_t;

// The report being built: the running one, or the active one when a page is driven directly.
TnbReport* BuildReport();
// Whether the running build was cancelled or stopped by an error.
bool BuildTerminated();

// Whether a dataset stands on the last record of its run: the last of a counted range, or the
// last record of a report dataset's platform dataset.
bool IsLastRecord(TnbDataset* dataSet);

// Tells the host (the active report's OnDataSetWork) how a band's dataset moved, naming the
// band object of that dataset; the host may change the dataset's record limit.
void NotifyDataSetWork(TnbBand* band, TnbDataSetOperation operation);
