// The process-wide I/O threads that run every socket completion, each with its own asio context.
#include "IoService.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <thread>

CIoService::CIoService()
{
    std::signal(SIGPIPE, SIG_IGN);
    for (auto& worker : m_workers) {
        worker = std::make_unique<Worker>();
        std::thread(&CIoService::RunThread, &worker->context).detach();
    }
}

CIoService& CIoService::Instance()
{
    // Never destroyed: handlers may still run while static objects go away at exit.
    static CIoService* service = new CIoService();
    return *service;
}

void CIoService::Start()
{
    Instance();
}

asio::io_context& CIoService::NextContext()
{
    CIoService& service = Instance();
    return service.m_workers[service.m_next.fetch_add(1) % kThreads]->context;
}

void CIoService::RunThread(asio::io_context* context)
{
    pthread_setname_np(pthread_self(), "netio");
    for (;;) {
        try {
            context->run();
            return;
        } catch (...) {
            std::fprintf(stderr, "CIOCP::IOCP_IO catch error=%d\n", errno);
        }
    }
}
