// exec: lists, message ports, semaphores and the debug output.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <host/host.h>
#include <interfaces/exec.h>

namespace {

// Drives the interface from host::Exec() through lists, message ports, semaphores and debug
// output, checking order as well as results. Lists and ports link the caller's own nodes and
// messages by address, so these objects must stay alive while they are queued. The debug tests
// share one capture mode and one text buffer, so each takes the captured text and goes back to
// Silent before it ends.
ExecIFace *IExec = host::Exec();

std::vector<MinNode *> Nodes(MinList *list) {
  std::vector<MinNode *> out;
  // An empty list gives a null head, so the loop body never runs; the last node gives a null
  // successor, which ends the walk.
  for (MinNode *n = IExec->GetHead(list); n; n = IExec->GetSucc(n)) out.push_back(n);
  return out;
}

TEST(Lists, KeepOrderAndEndWithNull) {
  MinList list;
  MinNode a, b, c;
  IExec->NewMinList(&list);
  EXPECT_EQ(IExec->GetHead(&list), nullptr);
  IExec->AddTail(&list, &a);
  IExec->AddTail(&list, &b);
  IExec->AddTail(&list, &c);
  EXPECT_EQ(Nodes(&list), (std::vector<MinNode *>{&a, &b, &c}));
  IExec->Remove(&b);
  EXPECT_EQ(Nodes(&list), (std::vector<MinNode *>{&a, &c}));
  IExec->Remove(&c);
  IExec->Remove(&a);
  EXPECT_EQ(IExec->GetHead(&list), nullptr);
}

TEST(MsgPorts, QueueAndReply) {
  MsgPort *port = IExec->CreateMsgPort();
  MsgPort *replies = IExec->CreateMsgPort();
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(IExec->GetMsg(port), nullptr);
  Message first{}, second{};
  // Only first gets a reply port; second keeps the null from its zero initialisation and is never
  // replied to.
  first.mn_ReplyPort = replies;
  IExec->PutMsg(port, &first);
  IExec->PutMsg(port, &second);
  EXPECT_EQ(IExec->GetMsg(port), &first);
  EXPECT_EQ(IExec->GetMsg(port), &second);
  EXPECT_EQ(IExec->GetMsg(port), nullptr);
  IExec->ReplyMsg(&first);
  EXPECT_EQ(IExec->GetMsg(replies), &first);

  // The baseline is read after both ports exist, so only the block behind note can change the
  // count.
  long live = host::LiveAllocations();
  // MEMF_CLEAR leaves mn_ReplyPort null, and that is what sends ReplyMsg down the path that frees
  // the message.
  auto *note = static_cast<Message *>(IExec->AllocVecTags(sizeof(Message) + 16, AVT_Type, MEMF_CLEAR, TAG_END));
  IExec->ReplyMsg(note);  // no reply port: the block goes back
  EXPECT_EQ(host::LiveAllocations(), live);
  IExec->DeleteMsgPort(port);
  IExec->DeleteMsgPort(replies);
}

TEST(Semaphores, NestInOneThreadAndExcludeOthers) {
  SignalSemaphore sem;
  IExec->InitSemaphore(&sem);
  IExec->ObtainSemaphore(&sem);
  IExec->ObtainSemaphore(&sem);  // the owner may nest
  std::atomic<bool> otherGotIt{false};
  std::thread other([&] {
    IExec->ObtainSemaphore(&sem);
    otherGotIt = true;
    IExec->ReleaseSemaphore(&sem);
  });
  // Two obtains need two releases, so this one only lowers the nesting and the other thread must
  // stay blocked. The sleep gives that thread time to get in wrongly.
  IExec->ReleaseSemaphore(&sem);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(otherGotIt) << "still held once";
  IExec->ReleaseSemaphore(&sem);
  other.join();
  EXPECT_TRUE(otherGotIt);
  EXPECT_EQ(sem.ss_NestCount, 0u);
}

TEST(DebugOutput, SilentUnlessCaptured) {
  host::SetDebugMode(host::DebugMode::Silent);
  // Drops whatever earlier code captured, so the later comparison sees only this test's text and
  // would reveal the "lost" line if Silent mode had stored it.
  host::TakeCapturedDebug();
  IExec->DebugPrintF("lost %d\n", 1);
  host::SetDebugMode(host::DebugMode::Capture);
  IExec->DebugPrintF("[svg.dt] Method ID %lx, Object %lx\n", 0x101ul, 0xbeeful);
  EXPECT_EQ(host::TakeCapturedDebug(), "[svg.dt] Method ID 101, Object beef\n");
  EXPECT_EQ(host::TakeCapturedDebug(), "");
  host::SetDebugMode(host::DebugMode::Silent);
}

TEST(DebugOutput, LinesFromThreadsStayWhole) {
  host::SetDebugMode(host::DebugMode::Capture);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; t++)
    threads.emplace_back([t] {
      for (int i = 0; i < 200; i++) IExec->DebugPrintF("thread %d line %03d\n", t, i);
    });
  for (std::thread &t : threads) t.join();
  std::string text = host::TakeCapturedDebug();
  host::SetDebugMode(host::DebugMode::Silent);
  size_t lines = 0;
  for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1, lines++)
    EXPECT_EQ(end - start, 17u) << text.substr(start, end - start);
  EXPECT_EQ(lines, 800u);
}

}  // namespace
