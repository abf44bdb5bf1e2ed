# Protected paths, whitelist, safe-file rules, file utilities.
set(SAFETY_SOURCES
)
