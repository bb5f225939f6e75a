// The application's IIndirPool: the front of the pool core it owns.
#include "IndirPoolWrapper.h"

#include "IndirPoolImpl.h"
#include "foundation/base/Diagnostics.h"
#include "foundation/config/DeploymentSettings.h"

#include <string>

// Builds the pool core from the deployment's key and vector and hands it out behind a wrapper that
// forwards each call unchanged. Missing settings or a failed Create give a null pointer, so
// callers must test the result. The wrapper keeps no state but the core's pointer.
IIndirPool* CreateIndirPool()
{
    std::string error;
    const DeploymentSettings* settings = GetDeploymentSettings(&error);
    if (!settings) {
        DiagnoseFormat("Error: CreateIndirPool no deployment settings (%s)\n", error.c_str());
        return nullptr;
    }
    CIndirPool* pool = new CIndirPool(settings->key, settings->iv);
    // No wrapper owns the core yet, so a failure here has to delete it.
    if (!pool->Create()) {
        delete pool;
        return nullptr;
    }
    return new CIndirPoolWrapper(pool);
}

CIndirPoolWrapper::~CIndirPoolWrapper()
{
    // Ends the core with its wrapper; handles got from Connect come from that core.
    delete m_pool;
}

void CIndirPoolWrapper::SetSink(IIndirPoolSink* sink, int32_t reconnectSeconds)
{
    m_pool->SetSink(sink, reconnectSeconds);
}

bool CIndirPoolWrapper::Start(int32_t listenPort, int32_t acceptCount, int32_t outgoingLimit, const char* listenAddress)
{
    return m_pool->Start(listenPort, acceptCount, outgoingLimit, listenAddress);
}

void CIndirPoolWrapper::AddDeniedAddress(const char* text)
{
    m_pool->AddDeniedAddress(text);
}

void CIndirPoolWrapper::RemoveDeniedAddress(const char* text)
{
    m_pool->RemoveDeniedAddress(text);
}

void CIndirPoolWrapper::Stop()
{
    m_pool->Stop();
}

IIndirConnect* CIndirPoolWrapper::Connect(const char* address, int32_t port, bool reconnect)
{
    return m_pool->Connect(address, port, reconnect);
}

int32_t CIndirPoolWrapper::GetListenPort()
{
    return m_pool->GetListenPort();
}
