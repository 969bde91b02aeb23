#include "core/QueltSDKHelper.h"

namespace {

// The timed processes, GBK-encoded, indexed by event code minus 10.
const char* const TimedProcessNames[QueltSDKHelper::kTimedProcessCount] = {
    "\xb5\xc7\xc2\xbc\xd1\xd3\xca\xb1",                                                   // 登录延时
    "\xbc\xb4\xca\xb1\xbb\xe1\xd2\xe9",                                                   // 即时会议
    "\xd4\xa4\xd4\xbc\xbb\xe1\xd2\xe9",                                                   // 预约会议
    "\xbc\xd3\xc8\xeb\xbb\xe1\xd2\xe9",                                                   // 加入会议
    "\xc1\xb4\xbd\xd3\xbb\xe1\xd2\xe9",                                                   // 链接会议
    "\xd5\xf1\xc1\xe5\xbb\xe1\xd2\xe9",                                                   // 振铃会议
    "\xc9\xa8\xc2\xeb\xbb\xe1\xd2\xe9",                                                   // 扫码会议
    "\xca\xd7\xd2\xb3-\xb4\xfd\xb0\xec\xc8\xd5\xb3\xcc\xbc\xd3\xd4\xd8\xd1\xd3\xb3\xd9",  // 首页-待办日程加载延迟
    "\xc8\xd5\xb3\xcc-\xb4\xfd\xb0\xec\xc8\xd5\xb3\xcc\xbc\xd3\xd4\xd8\xd1\xd3\xb3\xd9",  // 日程-待办日程加载延迟
    "\xce\xd2\xb5\xc4\xb7\xd6\xd7\xe9\xbc\xd3\xd4\xd8\xd1\xd3\xb3\xd9",  // 我的分组加载延迟
    "\xce\xd2\xb5\xc4\xb9\xab\xcb\xbe\xbc\xd3\xd4\xd8\xd1\xd3\xb3\xd9",  // 我的公司加载延迟
    "\xce\xd2\xb5\xc4\xb2\xbf\xc3\xc5\xbc\xd3\xd4\xd8\xd1\xd3\xb3\xd9",  // 我的部门加载延迟
};

}  // namespace

QueltSDKHelper& QueltSDKHelper::GetInstance() {
    static QueltSDKHelper instance;
    return instance;
}

// The entries below are the bridge's switched-off state: they accept any sequence of
// calls and codes and return without reaching the library.
void QueltSDKHelper::Init(const std::string&) {}
void QueltSDKHelper::QueltBegin(int) {}
void QueltSDKHelper::QueltEnd(int, int, int, const std::string&) {}
void QueltSDKHelper::Exit() {}

std::string QueltSDKHelper::TimedProcessName(int eventCode) {
    int index = eventCode - kFirstTimedProcess;
    if (index < 0 || index >= kTimedProcessCount)
        return std::string();
    return TimedProcessNames[index];
}
