#pragma once
// Everything of the reactive-streams library in one include.
#include "core/rx/observable.h"
#include "core/rx/observer.h"
#include "core/rx/scheduler.h"
#include "core/rx/subject.h"
#include "core/rx/subscription.h"
