#pragma once
// Report models: an HTML template in Mustache syntax per report code, rendered on the client
// over the report's data sets (suite.ReportData). Every save is a new version in MODELORELAT;
// the highest version is the current model, and a report the server ships a model for
// ("ORE002") has that model until someone saves one. A model is only a template: it never
// carries SQL, so editing one cannot reach the database.

#include "server/store.h"

#include <optional>
#include <string>
#include <string_view>

namespace server::reports {

struct ReportModel {
    std::string code;
    std::string title;
    std::string templateText;
    int version = 0;  ///< 0: the shipped model, never saved
};

/// The model the server ships for a report code, or nullptr.
const ReportModel* shippedModel(std::string_view code);

/// The newest saved version, else the shipped model; nullopt when the code has neither.
std::optional<ReportModel> currentModel(Store& store, std::string_view code);

/// Stores the template as the next version of the code's model and gives that version. The
/// title stays the current model's. Throws rpc::BusinessError (nothing stored) for an unknown
/// code, an empty or oversized template, or one that is not valid Mustache.
int saveModel(Store& store, std::string_view code, std::string_view templateText,
              std::string_view operatorCode);

}  // namespace server::reports
