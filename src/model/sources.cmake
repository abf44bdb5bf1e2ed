# Records, results, report and disk capacity.
set(MODEL_SOURCES
)
