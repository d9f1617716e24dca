#pragma once
// Every record exchanged with the service.
#include "net/records/ar_liver_volume_formula_model.h"
#include "net/records/ar_overlay_model.h"
#include "net/records/model_info.h"
#include "net/records/prosthesis_info.h"
#include "net/records/tissue_file_info.h"
#include "net/records/user_login_info.h"
