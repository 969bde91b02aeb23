/* QueltSDK: posts diagnostic events as JSON records to the telemetry service over HTTPS.
 *
 * A plain C interface. Every text argument is a NUL-terminated narrow string in the system
 * ANSI code page (a null pointer counts as ""); the library copies what it needs before it
 * returns and hands back nothing to free. Every function may be called from any thread.
 *
 * Call QueltInit once at start, QueltSetBasicInfo when the user is known, the event
 * functions any number of times, and QueltExit once at the end. Events are sent in the
 * background; a call never waits for the network.
 *
 * Settings (telemetry host, port, access token, extra CA file) are read by QueltInit, see
 * src/telemetry/Settings.h. */
#ifndef QUELTSDK_H
#define QUELTSDK_H

#if defined(__GNUC__)
#define QUELT_API __attribute__((visibility("default")))
#else
#define QUELT_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* 0: started (or started before); 1: the MD5 entry points are missing; 2: uploads are
 * refused for this library version and business code; 3: the HTTP client failed to start.
 * Only the first call starts anything; later calls return the first call's result. */
QUELT_API int QueltInit(const char* businessCode);

/* Stops the HTTP client: running posts are cancelled, queued ones dropped; returns once
 * all of them have finished. Events reported afterwards are dropped. */
QUELT_API void QueltExit(void);

/* The user facts every record carries; the client id is sent only as its MD5 digest. */
QUELT_API void QueltSetBasicInfo(const char* clientId, const char* staffId, const char* staffName,
                                 const char* appName, const char* appVersion, const char* carrierName);

QUELT_API void QueltPingClientMsg(const char* eventCode, const char* eventName, const char* eventType,
                                  const char* result);
QUELT_API void QueltDNSClientMsg(const char* eventCode, const char* eventName, const char* eventType,
                                 const char* result);
QUELT_API void QueltTraceClientMsg(const char* eventCode, const char* eventName, const char* eventType,
                                   const char* result);

/* eventType "1" begins a timed process and "2" ends it: both records carry one eventSeq. */
QUELT_API void QueltShortProcessClientMsg(const char* eventCode, const char* eventName, const char* eventType,
                                          const char* eventStatus, const char* exceptionCode,
                                          const char* exceptionMsg);
QUELT_API void QueltLongProcessClientMsg(const char* eventCode, const char* eventName, const char* eventType,
                                         const char* indexCode, const char* indexValue, const char* eventStatus,
                                         const char* exceptionCode, const char* exceptionMsg);

QUELT_API void QueltExceptionClientMsg(const char* eventCode, const char* eventName, const char* indexCode,
                                       const char* indexValue, const char* exceptionCode,
                                       const char* exceptionMsg);

#ifdef __cplusplus
}
#endif

#endif /* QUELTSDK_H */
