#pragma once
// The upload of the stored usage data points to the log service, run once per start on a
// thread of its own. Each stored batch (up to 100 points) is one blocking request; the points
// of a batch the service accepts are deleted, those of a refused one stay for the next start,
// and so do points recorded while the upload runs. Blocks only the calling thread; the store
// and the request layer do their own locking. Never throws.

// Sends the stored data points and deletes those the service accepted.
void sendDataPoint();
