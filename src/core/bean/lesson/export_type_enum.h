#pragma once

// Whether a lesson export covers a date range or the most recent lessons.
enum class ExportTypeEnum { TIME_RANGE, COUNT };
